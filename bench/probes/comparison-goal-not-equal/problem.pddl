(define (problem c4) (:domain cmp) (:init (= (x) 0)) (:goal (and (used) (not (= (x) 0)))))
