(define (problem b) (:domain boost) (:objects l1 l2 l3 - loc)
 (:init (open) (at 10.00016 (not (open))) (at l1) (ready) (= (speed) 1)
  (link l1 l2) (= (dist l1 l2) 6) (link l2 l3) (= (dist l2 l3) 6))
 (:goal (and (at l3) (boosted))) (:metric minimize (total-time)))
