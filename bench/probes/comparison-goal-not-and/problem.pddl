(define (problem c5) (:domain cmp) (:init (= (x) 0) (q)) (:goal (and (used) (not (and (q) (< (x) 2))))))
