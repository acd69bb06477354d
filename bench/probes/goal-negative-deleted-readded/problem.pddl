(define (problem ndrp) (:domain ndr)
 (:init (p))
 (:goal (and (not (p)) (r) (q))))
